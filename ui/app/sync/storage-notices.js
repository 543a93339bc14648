// Storage problems the user must see. Network failures stay silent (the device copy stands and
// the push is retried); a value the backend refuses as too large can never be pushed as it is;
// a device store that cannot be written is told once per page (the notes still go to the backend,
// and a reload without it would find them only there).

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

export const DEVICE_FAILED_NOTICE = {
  title: "Cihaza kaydedilemedi",
  detail:
    "Bu cihazın deposu yazmayı reddediyor; notların bulutta saklanıyor. Tarayıcının site verilerini ve boş alanı kontrol et.",
  kind: "danger",
  timeout: 10000,
};

export function setupStorageNotices(win = globalThis.window) {
  win.addEventListener("velora:value-too-large", (event) => {
    showToast(valueTooLargeNotice(event.detail?.key));
  });
  let told = false;
  win.addEventListener("velora:device-write-failed", () => {
    if (told) return;
    told = true;
    showToast(DEVICE_FAILED_NOTICE);
  });
}
