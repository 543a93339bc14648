// English for the Turkish texts of the in-app guide.

export default {
  "Velora 1.0 · her şeyi adım adım anlatır": "Velora 1.0 · everything, step by step",
  "Velora 1.0'a hoş geldin.": "Welcome to Velora 1.0.",
  "Kılavuz bir kez açıldı; dilediğin zaman sağ alttaki":
    "The guide opened once; you can reopen it any time from the",
  "düğmesinden yeniden okuyabilirsin.": "button at the bottom right.",
  "Kılavuz çevrimdışı da okunur.": "The guide also works offline.",
  "PDF olarak kaydet": "Save PDF",
  "Kaydedildi ✓": "Saved ✓",
  Anladım: "Got it",
  "Kılavuz hazırlanıyor": "Preparing the guide",
  "Bu sürümde kılavuz içeriği bulunamadı. PDF dosyasını indirerek okuyabilirsin.":
    "The guide's content is missing in this version. You can download the PDF to read it.",
  "PDF kaydetme bu ortamda kullanılamıyor.": "Saving as PDF is not available here.",
  "Kılavuza her zaman ulaş": "The guide is always at hand",
  Kaydedilemedi: "Could not save",
  "Kullanım kılavuzu bu sürümde bulunamadı": "The user guide is not available in this version",
};
