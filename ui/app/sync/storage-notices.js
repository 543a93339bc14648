// Storage problems the user must see. Network failures stay silent (the device copy stands and
// the push is retried); a value the backend refuses as too large can never be pushed as it is.

import { showToast } from "../widgets/toast.js";

const VALUE_NAMES = { sections: "Notların", trash: "Geri dönüşüm kutun" };

export function valueTooLargeNotice(key) {
  const name = VALUE_NAMES[key] ?? `"${key}" kaydı`;
  return {
    title: "Buluta kaydedilemedi",
    detail: `${name} sunucunun kabul ettiği boyutu aşıyor; bu cihazda kayıtlı duruyor. Büyük görselleri küçültüp tekrar dene.`,
    kind: "danger",
    timeout: 10000,
  };
}

export function setupStorageNotices(win = globalThis.window) {
  win.addEventListener("velora:value-too-large", (event) => {
    showToast(valueTooLargeNotice(event.detail?.key));
  });
}
