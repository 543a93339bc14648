// English for the Turkish texts of the sign-in screen and the account menu.

export default {
  "Notlarına her cihazdan erişmek için giriş yap": "Sign in to reach your notes from any device.",
  "Google ile giriş yap": "Continue with Google",
  veya: "or",
  "E-posta adresin": "Your email",
  "Giriş kodu gönder": "Send sign-in code",
  "Kod gelmiyorsa Gereksiz/Spam ve karantina klasörlerini kontrol et.":
    "If the code does not arrive, check Spam and your quarantine folder.",
  "Bu bilgisayardaki sunucu kodu e-postayla göndermez:":
    "The server on this computer does not mail the code:",
  "giriş kodlarını aç": "open the sign-in codes",
  "E-postandaki giriş kodu": "The code in your email",
  "Doğrula ve giriş yap": "Verify and sign in",
  "Farklı e-posta kullan": "Use a different email",
  "Giriş başarılı, yükleniyor...": "Signed in, loading...",
  "Google açılıyor...": "Opening Google...",
  "Google ile giriş yapılıyor...": "Signing in with Google...",
  "Giriş iptal edildi": "Sign-in cancelled",
  "E-posta adresi geçersiz görünüyor. Adresi kontrol et.":
    "That email looks invalid. Check the address.",
  "Geçerli bir e-posta adresi gir.": "Enter a valid email address.",
  "Geçerli bir e-posta gir.": "Enter a valid email.",
  "Bağlantını kontrol et.": "Check your connection.",
  "Çok sık kod istedin. Güvenlik için": "You requested codes too often. For security,",
  "Kod geçersiz veya süresi dolmuş. Yeni kod isteyip tekrar dene.":
    "The code is invalid or has expired. Request a new code and try again.",
  "Bu adrese e-posta gönderim izni yok. Yöneticinin Supabase panelinde özel SMTP yapılandırması gerekiyor.":
    "Sending email to this address is not allowed. The administrator needs to configure custom SMTP in Supabase.",
  "E-posta ile giriş şu anda kapalı. Google ile giriş yapmayı dene.":
    "Email sign-in is currently off. Try signing in with Google.",
  "Hesap ekleme bu sürümde kullanılamıyor.": "Adding accounts is not available in this version.",
  "Mevcut oturumun açık kalacak. Eklemek istediğin hesabın e-postasını gir.":
    "Your current session stays open. Enter the email of the account you want to add.",
  "Bu hesabın oturumu bulunamadı. Yeniden giriş yapman gerekiyor.":
    "No session was found for this account. You need to sign in again.",
  "Bu hesapta mevcut bölüm yok. Yedekteki": "This account has no sections yet. The backup's",
  "Bu hesaptaki tüm bölüm ve notlar silinip yedekteki içerik yüklenecek. Devam edilsin mi?":
    "All sections and notes in this account will be deleted and the backup will be loaded. Continue?",
  "Bu hesaptan çıkış yapılsın mı?": "Sign out of this account?",
  "Bu hesabı bu cihazdan kaldır": "Remove this account from this device",
  "Bu cihazda kayıtlı hesap yok.": "No account is stored on this device.",
  "Hesap değiştiriliyor": "Switching account",
  "Hesap değiştirilemedi": "Could not switch account",
  "Hesap kaldırılamadı": "Could not remove account",
  "Hesap bu cihazdan kaldırıldı": "Account removed from this device",
  "Hesap eklendi, yükleniyor...": "Account added, loading...",
  "Bu cihazdaki diğer hesaplar açık kalır. Notların güvende; aynı hesapla tekrar giriş yapınca geri gelir.":
    "Other accounts on this device stay open. Your notes are safe; sign in again to bring them back.",
  "bu cihazdan kaldırılsın mı?": "be removed from this device?",
  "Bu hesap": "This account",
  "Dil / Language": "Dil / Language",
  "Etkin hesap": "Active account",
  Etkin: "Active",
  HESAP: "ACCOUNT",
  "Notların bulutta güvende kalır. Tekrar giriş yapmak için e-posta kodu gerekir.":
    "Your notes stay safe in the cloud. Signing in again takes an email code.",
  "Notların güvende; aynı hesapla tekrar giriş yapınca geri gelir.":
    "Your notes are safe; they come back when you sign in with the same account.",
  "Yeni hesap hazırlanıyor": "Preparing the new account",
  "Sunucuya ulaşılamadı. İnternet bağlantını kontrol edip tekrar dene.":
    "Could not reach the server. Check your internet connection and try again.",
  "Doğrulanıyor...": "Verifying...",
  "Yeni hesap ekleniyor; diğer hesapların açık kalır.":
    "Adding a new account; your other accounts stay signed in.",
  Notların: "Your notes",
  "Geri dönüşüm kutun": "Your trash",
  "Oturum anahtarı alınamadı": "Could not get the session key",
};
