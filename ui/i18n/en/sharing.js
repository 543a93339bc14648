// English for the Turkish texts of sending and receiving shares.

export default {
  "İçerik Paylaş": "Share content",
  "Alıcının e-posta adresi": "Recipient email",
  "Not (isteğe bağlı)": "Note (optional)",
  "Bir not ekle…": "Add a note…",
  Gönder: "Send",
  "Gönderiliyor...": "Sending...",
  "Paylaşım gönderildi ✔": "Share sent ✔",
  Gelen: "Incoming",
  Gönderilen: "Sent",
  "Henüz paylaşım yok.": "No shares yet.",
  "Paylaşımlar yüklenemedi.": "Could not load shares.",
  "Gelen ve gönderilen paylaşımlar": "Incoming and sent shares",
  "Gönderen:": "From:",
  "Alıcı:": "To:",
  "Kabul et": "Accept",
  Reddet: "Decline",
  "Reddedildi.": "Declined.",
  "İçerik okunamadı.": "Could not read the content.",
  "İnternet bağlantısı gerekli. Tekrar dene.": "Internet connection required. Try again.",
  Paylaşım: "Share",
};
