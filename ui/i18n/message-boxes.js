// The platform's message boxes in English: alert, confirm and prompt translate their first
// argument and pass everything on unchanged.

export function wrapMessageBoxes(win, translate) {
  for (const name of ["alert", "confirm", "prompt"]) {
    const original = win[name];
    if (typeof original !== "function") continue;
    win[name] = function translated(message, ...rest) {
      const text = message === undefined ? message : translate(String(message));
      return original.call(win, text, ...rest);
    };
  }
}
