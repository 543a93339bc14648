import { test } from "node:test";
import assert from "node:assert/strict";
import { valueTooLargeNotice } from "../../../../ui/app/sync/storage-notices.js";

test("value too large: a danger notice naming the value", () => {
  const notes = valueTooLargeNotice("sections");
  assert.equal(notes.kind, "danger");
  assert.match(notes.detail, /^Notların /);
  assert.match(valueTooLargeNotice("custom").detail, /^"custom" kaydı/);
});
