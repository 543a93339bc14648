import assert from "node:assert/strict";
import { test } from "node:test";
import {
  applyUnitRules,
  createLookup,
  normalizeText,
  translateAttributeValue,
  translateText,
} from "../../../ui/i18n/dictionary.js";
import { ATTR, EN } from "../../../ui/i18n/en/index.js";
import { attributeToEnglish, resolveLang, toEnglish } from "../../../ui/i18n/i18n.js";

test("texts are found exactly, by their normalised form, with their spaces kept", () => {
  const cases = [
    ["Kaydet", "Save"],
    ["  Kaydet\n ", "  Save\n "],
    [
      'Burada henüz öğe yok. Yukarıdaki "+ Yeni Öğe"\n   butonuna tıklayarak başlayın.',
      EN["Burada henüz öğe yok. Yukarıdaki “+ Yeni Öğe” butonuna tıklayarak başlayın."],
    ],
    ["Bu dosya bir Velora yedeği değil.", "This is not a Velora backup."],
    ["Kaydet ve çık", "Kaydet ve çık"],
    ["", ""],
    ["   ", "   "],
  ];
  for (const [turkish, english] of cases) assert.equal(toEnglish(turkish), english, turkish);
});

test("normalising turns typographic quotes plain and white space into single spaces", () => {
  assert.equal(normalizeText(" „a“ ‘b’\t\n c "), "\"a\" 'b' c");
  const lookup = createLookup({ "“x”  y": "found" });
  assert.equal(lookup('"x" y'), "found");
  assert.equal(lookup("x y"), undefined);
});

test("counts take the English unit and its plural", () => {
  const units = [
    ["not", "note", "notes"],
    ["öğe", "item", "items"],
    ["bölüm", "section", "sections"],
    ["grup", "group", "groups"],
    ["kelime", "word", "words"],
    ["karakter", "character", "characters"],
    ["görsel", "image", "images"],
    ["gün", "day", "days"],
    ["kopya", "copy", "copies"],
  ];
  for (const [turkish, one, many] of units) {
    for (const [n, word] of [
      ["0", many],
      ["1", one],
      ["2", many],
      ["1,250", many],
      ["1.250", many],
    ]) {
      assert.equal(applyUnitRules(`${n} ${turkish}`), `${n} ${word}`, `${n} ${turkish}`);
    }
  }
});

test("the other rules, their order and their limits", () => {
  const cases = [
    ["3 not seçildi", "3 selected"],
    ["0 not seçildi", "0 selected"],
    ["12 dk", "12 min"],
    ["40 sn", "40 sec"],
    ["~5 dk okuma", "~5 min read"],
    ["3 bekliyor…", "3 pending…"],
    ["Çevrimdışı (4)", "Offline (4)"],
    ["Bağlantı: Çevrimdışı (4)", "Bağlantı: Çevrimdışı (4)"],
    ["Son düzenleme: 3 gün önce", "Last edited: 3 days önce"],
    ["2 grup · 15 not", "2 groups · 15 notes"],
    ["5 günü", "5 daysü"],
    ["10 notlar", "10 notlar"],
    [
      "Otomatik yedek: ilk kopya birazdan alınacak",
      "Automatic backup: the first copy is coming soon",
    ],
    [
      "Otomatik yedek: son alınma 12:30 · günlük, son 7 kopya tutulur.",
      "Automatic backup: last 12:30 · daily, the last 7 copies are kept.",
    ],
  ];
  for (const [turkish, english] of cases) assert.equal(toEnglish(turkish), english, turkish);
});

test("messages that carry a value: the user's words kept, counts and interface texts translated", () => {
  const cases = [
    ['"Dersler" bölümü silinsin mi?', 'Move the section "Dersler" to the trash?'],
    [
      '"3 not" · 30 gün içinde geri yükleyebilirsin.',
      '"3 not" · You can restore it within 30 days.',
    ],
    ["1 not ile birlikte geri dönüşüm kutusuna taşınacak.", "It goes to the trash with 1 note."],
    [
      "12 not ile birlikte geri dönüşüm kutusuna taşınacak. 30 gün içinde geri yükleyebilirsin.",
      "It goes to the trash with 12 notes. You can restore it within 30 days.",
    ],
    ["Senkronizasyon: 3 bekliyor…", "Sync: 3 pending…"],
    ["Tekrar gönder (45 sn)", "Resend (45 sec)"],
    ["Kaydet bu cihazdan kaldırılsın mı?", "Remove Kaydet from this device?"],
  ];
  for (const [turkish, english] of cases) assert.equal(toEnglish(turkish), english, turkish);
  assert.equal(attributeToEnglish("a@ornek.com hesabına geç"), "Switch to a@ornek.com");
  assert.equal(attributeToEnglish("Senkronizasyon: Senkronize"), "Sync: Synced");
  assert.equal(attributeToEnglish("3 bekliyor…"), "3 pending…");
  assert.equal(attributeToEnglish("Çevrimdışı (4)"), "Offline (4)");
});

test("a message that begins with a known piece and a colon: the piece translated, the rest kept", () => {
  const cases = [
    [
      "Gecersiz yedek: Expected ',' or '}' after property value in JSON at position 12",
      "Invalid backup: Expected ',' or '}' after property value in JSON at position 12",
    ],
    ["Bilinmeyen parça: Expected ','", "Bilinmeyen parça: Expected ','"],
    ["Gecersiz yedek:", "Invalid backup:"],
  ];
  for (const [turkish, english] of cases) assert.equal(toEnglish(turkish), english, turkish);
});

test("the statistics window's labels agree with their figures in English", () => {
  const cases = [
    ["0 · Grup", "Groups"],
    ["1 · Bölüm", "Section"],
    ["2 · Bölüm", "Sections"],
    ["1 · Not", "Note"],
    ["13 · Kelime", "Words"],
    ["1 · Kelime", "Word"],
    ["1250 · Karakter", "Characters"],
    ["1 · Gizli bölüm", "Hidden section"],
  ];
  for (const [key, english] of cases) assert.equal(toEnglish(key), english, key);
});

test("attributes: the attribute dictionary first, no unit rules, the search field's name kept", () => {
  const cases = [
    ["Geri (Esc)", "Back (Esc)"],
    ["Yeniden adlandır", "Rename"],
    ["ornek@eposta.com", ATTR["ornek@eposta.com"]],
    ["Kaydet", "Save"],
    ["3 not", null],
    ["Dersler içinde ara", "Search in Dersler"],
    ["Normal", null],
    ["", null],
  ];
  for (const [turkish, english] of cases)
    assert.equal(attributeToEnglish(turkish), english, turkish);
  assert.equal(
    translateAttributeValue(
      " Sil ",
      () => "Remove",
      () => "Delete",
    ),
    " Remove ",
  );
});

test("every entry has a letter, so texts without one are never looked up", () => {
  for (const key of [...Object.keys(EN), ...Object.keys(ATTR)]) assert.match(key, /\p{L}/u, key);
  assert.equal(toEnglish("× 12"), "× 12");
  assert.equal(toEnglish("12"), "12");
});

test("English is settled: no English text of the dictionaries changes again", () => {
  const lookup = createLookup(EN);
  for (const english of new Set([...Object.values(EN), ...Object.values(ATTR)])) {
    assert.equal(translateText(english, lookup), english, english);
  }
});

test("the stored choice wins, else the platform's language: Turkish only for tr", () => {
  const cases = [
    [null, "tr-TR", "tr"],
    [null, "tr", "tr"],
    [null, "TR", "tr"],
    [null, "en-GB", "en"],
    [null, undefined, "tr"],
    [null, "", "tr"],
    [null, "de", "en"],
    ["de", "tr-TR", "tr"],
    ["de", "en-US", "en"],
    ["en", "tr-TR", "en"],
    ["tr", "en-US", "tr"],
  ];
  for (const [stored, preferred, lang] of cases)
    assert.equal(resolveLang(stored, preferred), lang, `${stored} ${preferred}`);
});
