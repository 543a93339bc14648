// The start page's one entry module. It brings the application layer up in its fixed order and
// publishes the global names the pieces reach each other (and tests reach them) by.
// Slots 1 and 2, the backend client library and `VELORA_CONFIG`, are classic scripts loaded
// while the page is built.

import { createAuthUI } from "./auth/auth-ui.js";
import { showConfirm } from "./app/confirm.js";
import { startWorkspace } from "./app/index.js";
import { startCloud } from "./cloud/index.js";
import { createI18n } from "./i18n/i18n.js";
import { createNativeBridge } from "./platform.js";

// 3: interface language.
window.VeloraI18n = createI18n();
window.VeloraI18n.apply();

// 4: host bridge; null in a plain browser.
window.veloraNative = createNativeBridge(window.veloraShell);

// 5: storage facade, sync, accounts and the backend client: publishes `api`, `veloraAuth`, `supa`.
try {
  await startCloud();
} catch (error) {
  // Without them the sign-in screen and the workspace stay idle; nothing is read or written.
  console.error("[velora] depolama baslatilamadi:", error);
}

// 6: sign-in screen; covers the window on its own when nobody is signed in.
const authUI = createAuthUI();
window.veloraAuthUI = authUI.facade;
authUI.start();

// 7 (dictation, `VeloraSTT`) and 8 (guide contents and window) take their places here.

// 9: the workspace; `VeloraConfirm` is the one name it publishes.
window.VeloraConfirm = showConfirm;
startWorkspace(window);
