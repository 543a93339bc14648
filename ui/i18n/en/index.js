// The English dictionaries: the text dictionary, one file per area of the interface, the
// attribute dictionary and the messages that carry a value (a name, a count). A new text of the interface gets its English in the file of its area.

import shell from "./shell.js";
import accounts from "./accounts.js";
import settings from "./settings.js";
import trash from "./trash.js";
import history from "./history.js";
import sharing from "./sharing.js";
import transfer from "./transfer.js";
import statistics from "./statistics.js";
import speech from "./speech.js";
import guide from "./guide.js";
import other from "./other.js";
import attributes from "./attributes.js";
import messages from "./messages.js";

export const EN = Object.freeze({
  ...shell,
  ...accounts,
  ...settings,
  ...trash,
  ...history,
  ...sharing,
  ...transfer,
  ...statistics,
  ...speech,
  ...guide,
  ...other,
});
export const ATTR = Object.freeze(attributes);
export const MESSAGES = Object.freeze(messages);
