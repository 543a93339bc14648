// The count after the sidebar's "Geri dönüşüm" entry; hidden while the trash is empty.

import { formatCount } from "../content/note-text.js";
import { byId } from "../widgets/dom.js";

export function renderTrashBadge(count) {
  const badge = byId("trash-badge");
  if (!badge) return;
  badge.textContent = formatCount(count);
  badge.hidden = count <= 0;
}
