// A seeded random run of two devices of one account against a real server, driven the way the
// workspace drives the facade and through the workspace's own rules (new records, trash entries,
// `putBack`, group conversion): typing, renames, creates, moves, deletions of notes, groups and
// sections, restores on either device, bursts of saves, reloads, going offline and back, polls.
// The test suite runs a few seeds; bench/cloud/ soaks many.
import { newGroup, newItem, newSection } from "../../../../ui/app/rules/section-rules.js";
import { toFlat, toGrouped } from "../../../../ui/app/rules/notes-rules.js";
import { makeTrashEntry, noteOrigin, putBack } from "../../../../ui/app/trash/trash-rules.js";
import { seededRandom as random } from "../../../support/seeded-random.js";
import { openWindow, signInByCode, signInLike } from "./cloud-window.js";

const listOf = (v) => (Array.isArray(v) ? v : []);

/** Every note list of a notebook: [section, group or null, items]. */
function noteLists(list) {
  return list.flatMap((s) =>
    s.structure === "grouped"
      ? listOf(s.groups).map((g) => [s, g, g.items ?? (g.items = [])])
      : [[s, null, s.items ?? (s.items = [])]],
  );
}

/** A window of the workspace: its notes list and trash list, written as the workspace writes them. */
export class Workspace {
  constructor(name, device, win) {
    Object.assign(this, { name, device, win, list: [], trash: [] });
  }

  get api() {
    return this.win.api;
  }

  async open() {
    const open = (fromBackend) =>
      this.api.openNotes({ hidden: {}, fromBackend, current: () => this.list });
    let opened = await open(false);
    if (!opened.found) opened = await open(true);
    if (opened.list) {
      this.list = opened.list;
      await opened.filled;
    }
    this.trash = (await this.api.load("trash"))?.items ?? [];
  }

  persist() {
    return this.api.saveNotes(this.list);
  }

  saveTrash() {
    return this.api.save("trash", { items: this.trash });
  }

  /** A poll: pending changes out first, then the other device's in. */
  async poll() {
    if (!this.device.net.online) return;
    if (this.api.getPendingSyncCount() > 0) await this.api.syncNow();
    const { update } = await this.api.refreshNotes();
    if (!update) return;
    const taken = await this.api.takeNotesUpdate(this.list);
    if (!taken.applied) return;
    if (taken.list) this.list = taken.list;
    if (taken.trash !== undefined) this.trash = taken.trash?.items ?? [];
  }

  /** Every note with where it lives: [section, group or null, items, note]. */
  notes() {
    return noteLists(this.list).flatMap(([s, g, items]) => items.map((n) => [s, g, items, n]));
  }
}

const WEIGHTS = [
  ["edit", 24],
  ["rename", 8],
  ["create", 10],
  ["move", 8],
  ["burst", 4],
  ["deleteNote", 8],
  ["restore", 8],
  ["toGrouped", 2],
  ["toFlat", 2],
  ["createGroup", 2],
  ["deleteGroup", 2],
  ["createSection", 1],
  ["deleteSection", 1],
  ["reload", 3],
  ["poll", 14],
  ["offline", 5],
  ["online", 7],
];

/**
 * Runs `steps` random steps for `seed` on two new devices (`newDevice()`) of one new account on
 * `server`; `trace`, an array, gets a line per step. Gives { counts, merges, problems }: `problems` lists every way the end state falls
 * short (an edit lost, the devices or the backend disagreeing, something pending, an id twice).
 */
export async function runTwoDevices({ server, newDevice, seed, steps = 1000, email, trace }) {
  const rand = random(seed);
  const pick = (list) => list[Math.floor(rand() * list.length)];
  let serial = 0;
  const token = (kind) => `${kind}-${seed}-${++serial}`;
  let clock = Date.now();
  const now = () => (clock += 1 + Math.floor(rand() * 3));
  // The last content and title given to each note: tokens that must survive somewhere. A token
  // that a person typed over in some note (a conflict copy, a copy a restore made) is theirs to
  // lose.
  const lastContent = new Map();
  const lastTitle = new Map();
  const overwritten = new Set();
  const release = (text) => {
    for (const t of String(text ?? "").match(/(edit|title)-\d+-\d+/g) ?? []) overwritten.add(t);
  };
  const typed = (note) => {
    release(note.content);
    const t = token("edit");
    note.content = `<p>${t}</p>`;
    note.updatedAt = now();
    lastContent.set(note.id, t);
  };
  const titled = (note) => {
    release(note.title);
    const t = token("title");
    note.title = t;
    note.updatedAt = now();
    lastTitle.set(note.id, t);
  };
  const newNote = () => {
    const note = newItem("", now());
    titled(note);
    typed(note);
    return note;
  };

  const a = new Workspace("A", newDevice(), null);
  a.win = openWindow(a.device, server);
  await signInByCode(a.win, server, email ?? `iki-cihaz-${seed}-${process.pid}@example.com`);
  await a.open();
  for (let i = 0; i < 3; i += 1) {
    const section = newSection(
      { name: `Bölüm ${i}`, structure: "flat", type: "list", emoji: "📚", color: "#ff6126" },
      a.list,
    );
    for (let k = 0; k < 3; k += 1) section.items.push(newNote());
    a.list.push(section);
  }
  await a.persist();
  const b = new Workspace("B", newDevice(), null);
  b.win = openWindow(b.device, server);
  await signInLike(b.win, a.win);
  await b.open();

  const deleteEntry = async (w, entry) => {
    // The deletion's entry goes out before the notes lose the record.
    w.trash.unshift(entry);
    await w.saveTrash();
    await w.persist();
  };
  const steps_ = {
    async create(w) {
      const [, , items] = pick(noteLists(w.list)) ?? [];
      if (!items) return;
      const note = newNote();
      items.push(note);
      await w.persist();
      return note.id;
    },
    async edit(w) {
      const [, , , note] = pick(w.notes()) ?? [];
      if (!note) return;
      typed(note);
      await w.persist();
      return `${note.id} ${note.content}`;
    },
    async rename(w) {
      const [, , , note] = pick(w.notes()) ?? [];
      if (!note) return;
      titled(note);
      await w.persist();
      return `${note.id} ${note.title}`;
    },
    async burst(w) {
      // Saves started one after another without waiting, as fast typing and a command do.
      const saves = [];
      for (let i = 0; i < 3; i += 1) {
        const [, , , note] = pick(w.notes()) ?? [];
        if (!note) break;
        typed(note);
        saves.push(w.persist());
      }
      await Promise.all(saves);
    },
    async move(w) {
      const [, , from, note] = pick(w.notes()) ?? [];
      const [, , to] = pick(noteLists(w.list)) ?? [];
      if (!note || !to || to === from) return;
      from.splice(from.indexOf(note), 1);
      to.push(note);
      note.updatedAt = now();
      await w.persist();
      return note.id;
    },
    async deleteNote(w) {
      const [section, group, items, note] = pick(w.notes()) ?? [];
      if (!note) return;
      const index = items.indexOf(note);
      items.splice(index, 1);
      await deleteEntry(w, makeTrashEntry("item", note, noteOrigin(section, group, index), now()));
      return note.id;
    },
    async deleteGroup(w) {
      const section = pick(w.list.filter((s) => s.structure === "grouped" && s.groups?.length));
      if (!section) return;
      const group = pick(section.groups);
      section.groups.splice(section.groups.indexOf(group), 1);
      const ctx = { sectionId: section.id, sectionName: section.name, sectionIcon: section.icon };
      await deleteEntry(w, makeTrashEntry("group", group, ctx, now()));
      return `${group.id} ${group.items.map((n) => n.id).join(" ")}`;
    },
    async deleteSection(w) {
      if (w.list.length < 2) return;
      const section = pick(w.list);
      w.list.splice(w.list.indexOf(section), 1);
      await deleteEntry(w, makeTrashEntry("section", section, {}, now()));
      return section.id;
    },
    async restore(w) {
      const entry = pick(w.trash);
      if (!entry) return;
      // As the trash window restores: back into the notes, written, then out of the trash.
      putBack(w.list, entry, now());
      await w.persist();
      w.trash = w.trash.filter((e) => e !== entry);
      await w.saveTrash();
      return `${entry.type} ${entry.payload?.id}`;
    },
    async toGrouped(w) {
      const section = pick(w.list.filter((s) => s.structure !== "grouped"));
      if (section && toGrouped(section, now())) await w.persist();
    },
    async toFlat(w) {
      const section = pick(w.list.filter((s) => s.structure === "grouped"));
      if (section && toFlat(section)) await w.persist();
    },
    async createGroup(w) {
      const section = pick(w.list.filter((s) => s.structure === "grouped"));
      if (!section) return;
      section.groups.push(newGroup(token("group"), section.groups, now()));
      await w.persist();
    },
    async createSection(w) {
      const fields = { name: token("section"), structure: "flat", type: "list", emoji: "📁" };
      w.list.push(newSection(fields, w.list));
      await w.persist();
    },
    async reload(w) {
      // A new page on the same device: it opens what the device holds.
      w.win = openWindow(w.device, server);
      await w.open();
    },
    async offline(w) {
      w.device.net.online = false;
    },
    async online(w) {
      w.device.net.online = true;
      await w.api.syncNow();
      await w.poll();
    },
    poll: (w) => w.poll(),
  };
  const total = WEIGHTS.reduce((n, [, weight]) => n + weight, 0);
  const nextStep = () => {
    let r = rand() * total;
    for (const [name, weight] of WEIGHTS) if ((r -= weight) < 0) return name;
    return "poll";
  };
  const counts = {};
  for (let i = 0; i < steps; i += 1) {
    const w = rand() < 0.5 ? a : b;
    const step = nextStep();
    counts[step] = (counts[step] ?? 0) + 1;
    const detail = await steps_[step](w);
    trace?.push(`${i} ${w.name} ${step} ${detail ?? ""}`);
  }

  // Both come online and settle.
  for (const w of [a, b]) w.device.net.online = true;
  for (let round = 0; round < 4; round += 1) {
    for (const w of [a, b]) {
      await w.api.syncNow();
      await w.poll();
    }
  }
  const observer = openWindow(newDevice(), server);
  await signInLike(observer, a.win);
  const backend = {
    list: (await observer.api.load("sections")).sections,
    trash: (await observer.api.load("trash"))?.items ?? [],
  };
  const problems = [];
  const same = (x, y) => JSON.stringify(x) === JSON.stringify(y);
  for (const w of [a, b]) {
    if (w.api.getPendingSyncCount() !== 0) problems.push(`${w.name}: something still pending`);
    if (!same(w.list, backend.list)) problems.push(`${w.name}: notes differ from the backend`);
    if (!same(w.trash, backend.trash)) {
      const text = (list) => new Map(list.map((e) => [e.id, JSON.stringify(e)]));
      const [mine, theirs] = [text(w.trash), text(backend.trash)];
      const differing = [...new Set([...mine.keys(), ...theirs.keys()])].filter(
        (id) => mine.get(id) !== theirs.get(id),
      );
      problems.push(
        `${w.name}: trash differs from the backend (${differing.join(", ") || "order"})`,
      );
    }
  }
  const everything = JSON.stringify(backend);
  for (const [kind, last] of [
    ["content", lastContent],
    ["title", lastTitle],
  ])
    for (const [id, t] of last)
      if (!everything.includes(t) && !overwritten.has(t))
        problems.push(`lost: the last ${kind} of ${id} (${t})`);
  const ids = noteLists(backend.list).flatMap(([, , items]) => items.map((n) => n.id));
  if (new Set(ids).size !== ids.length) problems.push("a note id is held twice");
  const merges = [a, b]
    .flatMap((w) => w.api.getConflicts())
    .filter((c) => c.direction === "merged").length;
  return { counts, merges, problems };
}
