// English for the Turkish texts of the dictation panel.

export default {
  "Sesten metne": "Speech to text",
  "Sesin cihazında yazıya çevrilir; kayıt hiçbir sunucuya gönderilmez.":
    "Your voice is transcribed on your device; audio is never sent to a server.",
  "Vesmo-small ses tanıma modeli": "Vesmo-small speech model",
  "Deneme modeli (gerçek tanıma yapmaz)": "Test model (does not really recognise speech)",
  "Türkçe + İngilizce · cihazda çalışır · tek seferlik indirme":
    "Turkish + English · on-device · one-time download",
  "Model yalnızca ilk kullanımda indirilir, sonra cihazda kalır.":
    "The model downloads on first use, then stays on your device.",
  "İndirdikten sonra internet olmadan da çalışır.": "Works offline after download.",
  "Modeli sil": "Delete model",
  "Modeli indir": "Download model",
  "İndiriliyor…": "Downloading…",
  "Model cihazda saklanır.": "The model is stored on your device.",
  "Model cihazda yüklü": "Model installed",
  "Model dosyası bulunamadı:": "Model file not found:",
  "Model indi ama ses motoru başlatılamadı:":
    "The model was downloaded but the speech engine could not start:",
  "Kayıt hazırlanıyor…": "Preparing recording…",
  "Kayıt boş görünüyor, tekrar dene.": "The recording seems empty. Try again.",
  "Kayıt çok kısa; en az birkaç kelime söyle.":
    "The recording is too short; say at least a few words.",
  "Kayıt sırasında hata oluştu.": "An error occurred while recording.",
  "Ses işleniyor…": "Processing audio…",
  "Yazıya çevriliyor…": "Transcribing…",
  "En fazla 2 dakika kayıt alınabilir.": "Up to 2 minutes can be recorded.",
  "Bu ses dosyası okunamadı. MP3, M4A, WAV veya OGG formatlarından birini dene.":
    "Could not read this audio file. Try MP3, M4A, WAV or OGG.",
  "Bu tarayıcı ses kaydını desteklemiyor. “Dosyadan seç” ile bir ses dosyası yükleyebilirsin.":
    "This browser cannot record audio. You can load an audio file with “Choose file”.",
  "Bu tarayıcı/cihaz ses tanımayı desteklemiyor (WebAssembly SIMD gerekli).":
    "This browser/device does not support speech recognition (WebAssembly SIMD required).",
  "Bu tarayıcı/ortam ses tanımayı desteklemiyor (WebAssembly veya Worker yok).":
    "This browser/environment does not support speech recognition (no WebAssembly or Worker).",
  "Mikrofon izni verilmedi. Tarayıcı/uygulama ayarlarından Velora için mikrofon iznini aç.":
    "Microphone permission was not granted. Allow microphone access for Velora in your browser/app settings.",
  "Mikrofon başka bir uygulama tarafından kullanılıyor.":
    "The microphone is being used by another app.",
  "Cihazda mikrofon bulunamadı.": "No microphone found.",
  "Cihazda yeterli bellek yok. Diğer uygulamaları kapatıp tekrar dene.":
    "Not enough memory. Close other apps and try again.",
  "Cihazda yeterli bellek yok. Diğer uygulamaları kapatıp daha kısa bir kayıtla tekrar dene.":
    "Not enough memory. Close other apps and try a shorter recording.",
  "Mikrofon açılamadı:": "Could not open the microphone:",
  "Kayıt başlatılamadı.": "Could not start recording.",
  "Metin hazır; gözden geçirip nota ekleyebilirsin.":
    "Text is ready; review it and add it to the note.",
  Sesin: "Your voice",
  cihazında: "on your device",
  "yazıya çevrilir; kayıt hiçbir sunucuya gönderilmez.":
    "is transcribed; audio is never sent to a server.",
  "Mikrofona erişilemiyor. Uygulamayı https üzerinden veya masaüstü uygulamasında aç.":
    "Cannot access the microphone. Open the app over https or in the desktop app.",
  "Mikrofon için güvenli bağlantı (https) gerekiyor.":
    "The microphone requires a secure (https) connection.",
  "MP3, M4A, WAV, OGG, WEBM · en fazla 5 dakika": "MP3, M4A, WAV, OGG, WEBM · up to 5 minutes",
  "Kaydettiğin ses burada yazıya dönüşecek…": "What you record will appear here as text…",
};
