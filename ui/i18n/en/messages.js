// English for the Turkish messages that carry a value: `{name}` is the user's words (a section's
// name, an address) and is kept as it is, `{text}` an interface text looked up in turn, `{count}`
// a number; `{one|many}` in the English picks by the number.

export default {
  // The statistics window's labels, each agreeing with its figure.
  "{count} · Bölüm": "{Section|Sections}",
  "{count} · Not": "{Note|Notes}",
  "{count} · Grup": "{Group|Groups}",
  "{count} · Kelime": "{Word|Words}",
  "{count} · Karakter": "{Character|Characters}",
  "{count} · Görsel": "{Image|Images}",
  "{count} · Gizli bölüm": "Hidden {section|sections}",
  '"{name}" bölümü silinsin mi?': 'Move the section "{name}" to the trash?',
  '"{name}" grubu silinsin mi?': 'Move the group "{name}" to the trash?',
  "{count} not ile birlikte geri dönüşüm kutusuna taşınacak.":
    "It goes to the trash with {count} {note|notes}.",
  "{count} not ile birlikte geri dönüşüm kutusuna taşınacak. 30 gün içinde geri yükleyebilirsin.":
    "It goes to the trash with {count} {note|notes}. You can restore it within 30 days.",
  '"{name}" · 30 gün içinde geri yükleyebilirsin.': '"{name}" · You can restore it within 30 days.',
  "{name} hesabına geç": "Switch to {name}",
  "{name} bu cihazdan kaldırılsın mı?": "Remove {name} from this device?",
  "{name} · notlar bulutta güvende.": "{name} · your notes are safe in the cloud.",
  "Senkronizasyon: {text}": "Sync: {text}",
  "{count} bekliyor…": "{count} pending…",
  "Çevrimdışı ({count})": "Offline ({count})",
  "Resim seçilemedi: {name}": "Could not choose the image: {name}",
  "Resim kaydedilemedi: {name}": "Could not save the image: {name}",
  "Sesten metne açılamadı: {name}": "Could not open speech to text: {name}",
  "{text} sunucunun kabul ettiği boyutu aşıyor; bu cihazda kayıtlı duruyor. Büyük görselleri küçültüp tekrar dene.":
    "{text} exceed the size the server accepts; they stay saved on this device. Shrink large images and try again.",
  "Çok sık kod istedin. Güvenlik için {count} saniye sonra tekrar dene.":
    "You requested codes too often. For security, try again in {count} {second|seconds}.",
  "Tekrar gönder ({count} sn)": "Resend ({count} sec)",
  "{name} adresine gönderiliyor...": "Sending to {name}...",
  "{count} not taşınacak.": "{count} {note|notes} will be moved.",
  "{count} not taşındı": "{count} {note|notes} moved",
  "{count} not geri dönüşüme taşındı": "{count} {note|notes} moved to trash",
  "{count} not geri yüklendi": "{count} {note|notes} restored",
  "{count} öğe kalıcı olarak silinsin mi?": "Permanently delete {count} {item|items}?",
  "{count} öğe · kalıcı silme": "{count} {item|items} · permanent deletion",
  "{count} öğe kalıcı olarak silindi.": "{count} {item|items} permanently deleted.",
  "Bölüm {count}": "Chapter {count}",
  "Öğe {count}": "Item {count}",
  "Hata: {text}": "Error: {text}",
  "Dışa aktarılamadı: {text}": "Could not export: {text}",
  "İçe aktarılamadı: {text}": "Could not import: {text}",
  "PDF okunamadı: {text}": "Could not read the PDF: {text}",
  "{name} adresine giriş kodu gönderildi. Gelmezse Gereksiz/Spam ve karantina klasörlerini kontrol et.":
    "A sign-in code was sent to {name}. If it does not arrive, check Spam and your quarantine folder.",
};
