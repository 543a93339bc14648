// The sign-in screen (`veloraAuthUI`): a card over the whole window with Google sign-in and
// sign-in by an e-mail code; in add mode it adds a further account beside the current one.

import {
  SEND_COOLDOWN_S,
  cooldownStart,
  describeAuthError,
  isPlausibleEmail,
  normalizeEmail,
  sendButtonLabel,
} from "./auth-rules.js";
import { reloadAfterSave } from "../shared/reload-after-save.js";

const LOGIN_SUBTITLE = "Notlarına her cihazdan erişmek için giriş yap";
const ADD_SUBTITLE = "Mevcut oturumun açık kalacak. Eklemek istediğin hesabın e-postasını gir.";
const RELOAD_AFTER_MS = 450;

async function settle(operation) {
  try {
    return (await operation()) ?? { ok: false };
  } catch (error) {
    return { ok: false, error: error?.message ?? String(error) };
  }
}

const LOCAL_OUTBOX_TEXT = "Bu bilgisayardaki sunucu kodu e-postayla göndermez:";
const LOCAL_OUTBOX_LINK = "giriş kodlarını aç";

export function createAuthUI({
  doc = globalThis.document,
  getAuth = () => globalThis.veloraAuth,
  reload = () => reloadAfterSave(globalThis),
  getConfig = () => globalThis.VELORA_CONFIG,
  openLink = (url) => globalThis.api?.openExternal?.(url),
} = {}) {
  const $ = (id) => doc.getElementById(id);
  let mode = "login";
  let sentTo = "";
  let sending = false;
  let cooldownLeft = 0;
  let cooldownTimer = null;
  let bound = false;

  function setStatus(text, tone = "") {
    const status = $("auth-status");
    status.className = `auth-status${tone ? ` auth-status-${tone}` : ""}`;
    status.replaceChildren();
    if (tone === "error") {
      // Two pieces, so the prefix and the message can each be looked up on their own.
      const prefix = doc.createElement("span");
      prefix.textContent = "Hata:";
      status.append(prefix, " ", text);
    } else {
      status.textContent = text;
    }
  }

  function refreshSendButton() {
    const send = $("auth-send");
    send.disabled = sending || cooldownLeft > 0;
    send.textContent = sending ? "Gönderiliyor..." : sendButtonLabel(cooldownLeft);
  }

  function startCooldown(seconds) {
    const start = cooldownStart(seconds);
    if (start < 1) return;
    clearInterval(cooldownTimer);
    cooldownLeft = start;
    refreshSendButton();
    cooldownTimer = setInterval(() => {
      cooldownLeft -= 1;
      if (cooldownLeft <= 0) {
        cooldownLeft = 0;
        clearInterval(cooldownTimer);
        cooldownTimer = null;
      }
      refreshSendButton();
    }, 1000);
  }

  function showEmailStep() {
    $("auth-step-code").hidden = true;
    $("auth-step-email").hidden = false;
    $("auth-code").value = "";
    $("auth-verify").disabled = false;
    refreshSendButton();
  }

  function showCodeStep() {
    $("auth-step-email").hidden = true;
    $("auth-step-code").hidden = false;
  }

  function finish() {
    setStatus(
      mode === "add" ? "Hesap eklendi, yükleniyor..." : "Giriş başarılı, yükleniyor...",
      "ok",
    );
    setTimeout(reload, RELOAD_AFTER_MS);
  }

  async function sendCode() {
    if ($("auth-send").disabled) return;
    const email = normalizeEmail($("auth-email").value);
    if (!isPlausibleEmail(email)) {
      setStatus("Geçerli bir e-posta gir.", "error");
      return;
    }
    $("auth-email").value = email;
    sending = true;
    refreshSendButton();
    setStatus(`${email} adresine gönderiliyor...`);
    const result = await settle(() => getAuth().sendOtp(email));
    sending = false;
    if (!result.ok) {
      const { text, cooldown } = describeAuthError(result.error);
      setStatus(text, "error");
      if (cooldown) startCooldown(cooldown + 2);
      else refreshSendButton();
      return;
    }
    sentTo = email;
    showCodeStep();
    setStatus(
      `${email} adresine giriş kodu gönderildi. Gelmezse Gereksiz/Spam ve karantina klasörlerini kontrol et.`,
      "ok",
    );
    startCooldown(SEND_COOLDOWN_S);
    setTimeout(() => $("auth-code").focus(), 100);
  }

  async function verify() {
    const verifyButton = $("auth-verify");
    const code = $("auth-code").value.trim();
    if (!code || verifyButton.disabled) return;
    verifyButton.disabled = true;
    setStatus("Doğrulanıyor...");
    const result = await settle(() => getAuth().verifyOtp(sentTo, code));
    if (!result.ok) {
      verifyButton.disabled = false;
      setStatus(describeAuthError(result.error).text, "error");
      return;
    }
    finish();
  }

  async function google() {
    const button = $("auth-google");
    button.disabled = true;
    setStatus("Google açılıyor...");
    const result = await settle(() => getAuth().signInWithGoogle());
    if (!result.ok) {
      button.disabled = false;
      setStatus(String(result.error ?? "İşlem tamamlanamadı. Lütfen tekrar dene."), "error");
      return;
    }
    if (result.redirecting) {
      setStatus("Google ile giriş yapılıyor...", "ok");
      return;
    }
    finish();
  }

  function back() {
    showEmailStep();
    setStatus("");
    setTimeout(() => $("auth-email").focus(), 80);
  }

  /** With the host's own local server the codes are not mailed: the hint points at its outbox. */
  function showLocalOutbox() {
    const outbox = getConfig()?.localOutbox;
    const hint = $("auth-step-email").querySelector(".auth-help");
    if (typeof outbox !== "string" || !outbox || !hint) return;
    const link = doc.createElement("a");
    link.href = outbox;
    link.textContent = LOCAL_OUTBOX_LINK;
    link.addEventListener("click", (event) => {
      event.preventDefault();
      openLink(outbox);
    });
    // Two pieces, so the sentence and the link can each be looked up on their own.
    const text = doc.createElement("span");
    text.textContent = LOCAL_OUTBOX_TEXT;
    hint.replaceChildren(text, " ", link);
  }

  const onEnter = (action) => (event) => {
    if (event.key === "Enter" && !event.isComposing) {
      event.preventDefault();
      action();
    }
  };

  function bind() {
    if (bound) return;
    bound = true;
    showLocalOutbox();
    $("auth-send").addEventListener("click", sendCode);
    $("auth-email").addEventListener("keydown", onEnter(sendCode));
    $("auth-verify").addEventListener("click", verify);
    $("auth-code").addEventListener("keydown", onEnter(verify));
    $("auth-code").addEventListener("input", (event) => {
      const digits = event.target.value.replace(/\D/g, "");
      if (digits !== event.target.value) event.target.value = digits;
    });
    $("auth-back").addEventListener("click", back);
    $("auth-google").addEventListener("click", google);
    $("auth-cancel").addEventListener("click", close);
    doc.addEventListener("keydown", (event) => {
      if (event.key !== "Escape" || mode !== "add" || $("auth-overlay").hidden) return;
      event.preventDefault();
      event.stopPropagation();
      close();
    });
  }

  function open(nextMode) {
    mode = nextMode;
    $("auth-overlay").hidden = false;
    doc.body.classList.add("auth-locked");
    $("auth-cancel").hidden = mode !== "add";
    $("auth-subtitle").textContent = mode === "add" ? ADD_SUBTITLE : LOGIN_SUBTITLE;
    $("auth-email").value = "";
    $("auth-google").disabled = false;
    showEmailStep();
    setStatus(mode === "add" ? "Yeni hesap ekleniyor; diğer hesapların açık kalır." : "");
    setTimeout(() => $("auth-email").focus(), 120);
  }

  function close() {
    $("auth-overlay").hidden = true;
    doc.body.classList.remove("auth-locked");
    setStatus("");
  }

  /** Covers the window unless an account is signed in. */
  async function start() {
    if (!$("auth-overlay") || !getAuth()) return;
    bind();
    let signedIn = false;
    try {
      signedIn = Boolean(await getAuth().isLoggedIn());
    } catch {
      signedIn = false;
    }
    if (signedIn) close();
    else open("login");
  }

  return {
    start,
    facade: {
      openAddAccount() {
        bind();
        open("add");
      },
      close,
    },
  };
}
