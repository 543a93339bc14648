import { test } from "node:test";
import assert from "node:assert/strict";
import { inferToastKind, resolveToastArgs } from "../../../../ui/app/widgets/toast.js";
import { confirmOptions } from "../../../../ui/app/widgets/confirm.js";

test("toast kind inferred from the text, first rule wins", () => {
  const cases = [
    ["Kullanım kılavuzu bu sürümde bulunamadı", "danger"],
    ["Geri dönüşüm kutusu boşaltıldı", "danger"],
    ["Not geri dönüşüme taşındı", "warning"],
    ["Geri yüklendi.", "success"],
    ["Önce bir not aç", "info"],
    ["HATA oluştu", "danger"],
    ["Sesten metne KULLANILAMIYOR", "danger"],
    ["", "info"],
  ];
  for (const [text, kind] of cases) assert.equal(inferToastKind(text), kind, text);
});

test("toast arguments: positional or one record", () => {
  const fn = () => {};
  assert.deepEqual(resolveToastArgs("Silindi", "Geri Al", fn, 8000), {
    title: "Silindi",
    detail: "",
    kind: "warning",
    icon: "warning",
    actionLabel: "Geri Al",
    onAction: fn,
    timeout: 8000,
  });
  const rec = resolveToastArgs({
    message: "Bilgi",
    detail: "ayrıntı",
    kind: "account",
    icon: "danger",
    timeout: 4000,
  });
  assert.deepEqual(
    [rec.title, rec.detail, rec.kind, rec.icon, rec.timeout],
    ["Bilgi", "ayrıntı", "account", "danger", 4000],
  );
  assert.equal(resolveToastArgs({ title: "T", message: "M" }).title, "T");
  assert.equal(resolveToastArgs("x", null, null, undefined, { timeout: 3000 }).timeout, 3000);
  assert.equal(resolveToastArgs("x", null, null, 1000, { timeout: 3000 }).timeout, 1000);
  assert.equal(resolveToastArgs("x").timeout, 6000);
  assert.equal(resolveToastArgs("x", "Label").onAction, null);
  // The detail joins the title for the inference.
  assert.equal(resolveToastArgs({ title: "Hesap", detail: "kaldırılamadı: hata" }).kind, "danger");
});

test("confirmation defaults by tone", () => {
  const cases = [
    [
      {},
      {
        tone: "danger",
        kicker: "DİKKAT",
        icon: "alert",
        title: "Emin misin?",
        confirmLabel: "Onayla",
        cancelLabel: "Vazgeç",
      },
    ],
    [{ tone: "account" }, { tone: "account", kicker: "ONAY", icon: "account" }],
    [{ tone: "plain" }, { kicker: "ONAY", icon: "info" }],
    [
      { tone: "danger", icon: "trash", kicker: "HESAP" },
      { kicker: "HESAP", icon: "trash" },
    ],
    [{ icon: "rocket" }, { icon: "info" }],
  ];
  for (const [input, want] of cases) {
    const got = confirmOptions(input);
    for (const [k, v] of Object.entries(want))
      assert.equal(got[k], v, `${JSON.stringify(input)} ${k}`);
  }
});
