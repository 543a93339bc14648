// English for the Turkish texts of the statistics window.

export default {
  "Toplam not": "Total notes",
  "Toplam kelime": "Total words",
  Kelime: "Words",
  Karakter: "Characters",
  "Toplam okuma": "Total reading",
  "Gizli bölüm": "Hidden sections",
  "Son düzenleme:": "Last edited:",
  "Bu hafta": "This week",
  "Okuma süresi": "Reading time",
};
