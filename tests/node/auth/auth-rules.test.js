import { test } from "node:test";
import assert from "node:assert/strict";
import { cooldownStart, describeAuthError, normalizeEmail } from "../../../ui/auth/auth-rules.js";

test("describeAuthError: first matching rule wins", () => {
  const wait = (n) => `Çok sık kod istedin. Güvenlik için ${n} saniye sonra tekrar dene.`;
  const cases = [
    ["For security purposes, you can only request this after 37 seconds.", wait(37), 37],
    ["over_email_send_rate_limit", wait(60), 60],
    ["Email rate limit: try AFTER  12   Seconds", wait(12), 12],
    ["only request this after a while", wait(60), 60],
    [
      "email_address_not_authorized",
      "Bu adrese e-posta gönderim izni yok. Yöneticinin Supabase panelinde özel SMTP yapılandırması gerekiyor.",
      0,
    ],
    ["Invalid email", "E-posta adresi geçersiz görünüyor. Adresi kontrol et.", 0],
    ["email_address_invalid", "E-posta adresi geçersiz görünüyor. Adresi kontrol et.", 0],
    [
      "email_provider_disabled",
      "E-posta ile giriş şu anda kapalı. Google ile giriş yapmayı dene.",
      0,
    ],
    [
      "Token has expired or is invalid",
      "Kod geçersiz veya süresi dolmuş. Yeni kod isteyip tekrar dene.",
      0,
    ],
    ["otp_expired", "Kod geçersiz veya süresi dolmuş. Yeni kod isteyip tekrar dene.", 0],
    [
      "TypeError: Failed to fetch",
      "Sunucuya ulaşılamadı. İnternet bağlantını kontrol edip tekrar dene.",
      0,
    ],
    [
      "NetworkError when attempting to fetch resource.",
      "Sunucuya ulaşılamadı. İnternet bağlantını kontrol edip tekrar dene.",
      0,
    ],
    ["  Something odd  ", "Something odd", 0],
    ["", "İşlem tamamlanamadı. Lütfen tekrar dene.", 0],
    [undefined, "İşlem tamamlanamadı. Lütfen tekrar dene.", 0],
  ];
  for (const [error, text, cooldown] of cases) {
    assert.deepEqual(describeAuthError(error), { text, cooldown }, String(error));
  }
  assert.equal(describeAuthError(new Error("otp_expired")).cooldown, 0);
  assert.equal(describeAuthError({ message: "after 5 seconds" }).cooldown, 5);
});

test("e-mail addresses lose spaces and invisible characters and are lower-cased", () => {
  const cases = [
    ["  Ali.Veli@Example.COM ", "ali.veli@example.com"],
    ["ali\u200B@ex\u200Campl\u200De\uFEFF.com", "ali@example.com"],
    ["a l i@x.y\t\n", "ali@x.y"],
    [null, ""],
  ];
  for (const [input, want] of cases) assert.equal(normalizeEmail(input), want);
});

test("cooldown start", () => {
  const cases = [
    [0, 0],
    [0.5, 0],
    [-3, 0],
    [NaN, 0],
    [39, 39],
    [62, 62],
    [1000, 300],
    [300, 300],
    [12.9, 12],
  ];
  for (const [input, want] of cases) assert.equal(cooldownStart(input), want, String(input));
});
