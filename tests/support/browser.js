// Launches Debian's Chromium through playwright-core, headless, with the flags this machine needs.
import { chromium } from "playwright-core";

export const chromiumArgs = [
  "--no-sandbox",
  "--disable-gpu",
  "--disable-background-networking",
  "--disable-component-update",
  "--disable-sync",
  "--no-first-run",
];

/** `args` are added to the flags above; the other options go to playwright as they are. */
export function launchBrowser({ args = [], ...options } = {}) {
  return chromium.launch({
    executablePath: "/usr/bin/chromium",
    headless: true,
    args: [...chromiumArgs, ...args],
    ...options,
  });
}
