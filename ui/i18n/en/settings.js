// English for the Turkish texts of the settings window.

export default {
  Tema: "Theme",
  Koyu: "Dark",
  "Gece yazımı": "Night writing",
  Açık: "Light",
  "Gündüz yazımı": "Day writing",
  "Yazı Boyutu": "Font size",
  "Satır Aralığı": "Line spacing",
  "Yazı Alanı Genişliği": "Writing width",
  Dar: "Narrow",
  Normal: "Normal",
  Geniş: "Wide",
  "Yazım Denetimi": "Spell check",
  "Yazarken yazım hatalarını işaretle": "Mark spelling mistakes while writing",
  "Yedek Klasörü": "Backup folder",
  "Yedek klasörü": "Backup folder",
  "Yedek klasörü açılamadı. Bu özellik yalnızca masaüstü uygulamasında kullanılabilir.":
    "Could not open the backup folder. This feature is only available in the desktop app.",
  Dil: "Language",
  Türkçe: "Turkish",
  İngilizce: "English",
  Otomatik: "Automatic",
  "Dil: Otomatik (Türkçe + İngilizce)": "Language: Auto (Turkish + English)",
  "Dil: Türkçe": "Language: Turkish",
  "Dil: İngilizce": "Language: English",
};
