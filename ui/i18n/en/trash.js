// English for the Turkish texts of the trash and deleting.

export default {
  "Geri Dönüşüm Kutusu": "Trash",
  "Silinen notlar burada 30 gün bekler, sonra kalıcı olarak silinir.":
    "Deleted notes stay here for 30 days, then are permanently deleted.",
  "Tümünü Boşalt": "Empty all",
  "Geri dönüşüm kutusu boşaltıldı": "Trash emptied",
  "Geri dönüşüm kutusunu boşalt": "Empty trash",
  "Geri dönüşüm kutusu boş.": "Trash is empty.",
  "Sildiğin notlar 30 gün boyunca burada görünür.": "Deleted notes appear here for 30 days.",
  "30 gün içinde geri yükleyebilirsin.": "You can restore within 30 days.",
  "Bu işlem geri alınamaz; 30 günlük bekleme süresi atlanır.":
    "This cannot be undone; the 30-day wait is skipped.",
  "Kalıcı silme": "Permanent deletion",
  "Bölüm geri dönüşüme taşındı": "Section moved to trash",
  "Grup geri dönüşüme taşındı": "Group moved to trash",
  "Not geri dönüşüme taşındı": "Note moved to trash",
  "not geri dönüşüme taşındı": "notes moved to trash",
  "Geri yüklendi.": "Restored.",
  "not geri yüklendi": "notes restored",
  "geri dönüşüm kaydı": "trash entries",
  "Geri Yükle": "Restore",
  "GERİ DÖNÜŞÜM KUTUSU": "TRASH",
  "Silinen notlar (30 gün saklanır)": "Deleted notes (kept for 30 days)",
};
