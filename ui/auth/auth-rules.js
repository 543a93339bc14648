// Rules of the sign-in screen that need no page: address clean-up, error wording, cooldowns.

export const COOLDOWN_MAX_S = 300;
export const SEND_COOLDOWN_S = 60;

/** Drops white space and the invisible characters copying often brings along, lower-cases. */
export function normalizeEmail(value) {
  return String(value ?? "")
    .replace(/\s|\u200B|\u200C|\u200D|\uFEFF/g, "")
    .toLowerCase();
}

export function isPlausibleEmail(value) {
  return value !== "" && value.includes("@");
}

const RULES = [
  {
    test: (t) => t.includes("email_address_not_authorized"),
    text: "Bu adrese e-posta gönderim izni yok. Yöneticinin Supabase panelinde özel SMTP yapılandırması gerekiyor.",
  },
  {
    test: (t) => t.includes("email_address_invalid") || t.includes("invalid email"),
    text: "E-posta adresi geçersiz görünüyor. Adresi kontrol et.",
  },
  {
    test: (t) => t.includes("email_provider_disabled"),
    text: "E-posta ile giriş şu anda kapalı. Google ile giriş yapmayı dene.",
  },
  {
    test: (t) =>
      ["token has expired", "otp_expired", "invalid token", "invalid otp"].some((s) =>
        t.includes(s),
      ),
    text: "Kod geçersiz veya süresi dolmuş. Yeni kod isteyip tekrar dene.",
  },
  {
    test: (t) =>
      ["failed to fetch", "networkerror", "network request failed"].some((s) => t.includes(s)),
    text: "Sunucuya ulaşılamadı. İnternet bağlantını kontrol edip tekrar dene.",
  },
];

const WAIT_PATTERN = /after\s+(\d+)\s+second/i;

/** The text shown for a sign-in error and, for rate limits, the seconds to wait. */
export function describeAuthError(error) {
  const raw = typeof error === "string" ? error : String(error?.message ?? error ?? "");
  const lower = raw.toLowerCase();
  const wait = lower.match(WAIT_PATTERN);
  if (
    wait ||
    lower.includes("over_email_send_rate_limit") ||
    lower.includes("only request this after")
  ) {
    const seconds = wait ? Number(wait[1]) : 60;
    return {
      text: `Çok sık kod istedin. Güvenlik için ${seconds} saniye sonra tekrar dene.`,
      cooldown: seconds,
    };
  }
  const rule = RULES.find((r) => r.test(lower));
  if (rule) return { text: rule.text, cooldown: 0 };
  return { text: raw.trim() || "İşlem tamamlanamadı. Lütfen tekrar dene.", cooldown: 0 };
}

/** Whole seconds a cooldown starts from; 0 means none. */
export function cooldownStart(seconds) {
  const whole = Math.floor(Number(seconds));
  if (!(whole >= 1)) return 0;
  return Math.min(whole, COOLDOWN_MAX_S);
}

export function sendButtonLabel(secondsLeft) {
  return secondsLeft > 0 ? `Tekrar gönder (${secondsLeft} sn)` : "Giriş kodu gönder";
}
