// English for the Turkish texts of the notes' version history.

export default {
  "Sürüm geçmişi": "Version history",
  "Notun önceki hâlleri bu cihazda bir yıl saklanır.":
    "Earlier versions of the note are kept on this device for a year.",
  "Bu sürümü geri yükle": "Restore this version",
  "Bu sürüm": "This version",
  "Şimdiki metin": "Current text",
  "Bu notun henüz kayıtlı bir sürümü yok.": "This note has no saved versions yet.",
  "Sürüm geri yüklendi.": "Version restored.",
  "Sürüm geri yüklenemedi.": "The version could not be restored.",
};
