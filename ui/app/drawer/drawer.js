// The narrow-screen drawer: on a narrow window the sidebar slides in from the left edge over the
// main content. It opens and closes by the reveal button, the backdrop, any sidebar control that
// leads elsewhere, Escape and a horizontal swipe that follows the finger.

import { byId } from "../widgets/dom.js";
import { beginSwipe, followSwipe, isNarrowLayout, settleSwipe } from "./drawer-rules.js";

const OPEN = "sidebar-mobile-open";
const DRAGGING = "sidebar-dragging";
// Sidebar controls that open something elsewhere, and so close the drawer first.
const LEADS_ELSEWHERE =
  ".nav-btn[data-section-id], #btn-new-section, #btn-palette, #btn-settings, #btn-stats, #btn-open-trash, #btn-open-shares";
// A touch starting in one of these never moves the drawer.
const NO_SWIPE_FROM =
  "input, textarea, select, .modal-overlay, .confirm-overlay, [role='dialog'], #book-reader-view, #palette-overlay";

const body = () => globalThis.document.body;

/** Tested afresh at every use: the window may have been resized since. */
export const isMobileLayout = (win = globalThis.window) =>
  isNarrowLayout(win.innerWidth, win.innerHeight);

export const isMobileSidebarOpen = () => isMobileLayout() && body().classList.contains(OPEN);

export function openMobileSidebar() {
  body().classList.add(OPEN);
}

/** Does nothing when the drawer is closed. */
export function closeMobileSidebar() {
  body().classList.remove(OPEN);
}

export function toggleMobileSidebar() {
  body().classList.toggle(OPEN);
}

/** A sidebar button's action: in the narrow layout it toggles the drawer, else runs `wide`. */
export const drawerOr =
  (wide) =>
  (...args) =>
    isMobileLayout() ? toggleMobileSidebar() : wide(...args);

function drawerWidth() {
  return byId("sidebar")?.getBoundingClientRect().width ?? 0;
}

/** Puts the drawer (and the backdrop's opacity) where the finger is, or clears that. */
function placeDrawer(offset, opacity) {
  const sidebar = byId("sidebar");
  const backdrop = byId("sidebar-backdrop");
  if (offset === null) {
    sidebar?.style.removeProperty("transform");
    sidebar?.style.removeProperty("transition");
    backdrop?.style.removeProperty("opacity");
    backdrop?.style.removeProperty("transition");
    return;
  }
  sidebar.style.transition = "none";
  sidebar.style.transform = `translateX(${offset}px)`;
  backdrop.style.transition = "none";
  backdrop.style.opacity = String(opacity);
}

function wireSwipe(win) {
  let swipe = null;
  const startsExcluded = (target) =>
    target instanceof Element &&
    (target.isContentEditable || Boolean(target.closest(NO_SWIPE_FROM)));

  win.addEventListener(
    "touchstart",
    (event) => {
      const touch = event.touches[0];
      swipe = beginSwipe({
        x: touch?.clientX ?? 0,
        y: touch?.clientY ?? 0,
        touches: event.touches.length,
        narrow: isMobileLayout(win),
        open: body().classList.contains(OPEN),
        width: drawerWidth(),
        excluded: startsExcluded(event.target),
      });
    },
    { passive: true },
  );
  win.addEventListener(
    "touchmove",
    (event) => {
      if (!swipe || event.touches.length !== 1) return;
      const touch = event.touches[0];
      const wasActive = swipe.active;
      const moved = followSwipe(swipe, touch.clientX, touch.clientY, wasActive ? 0 : drawerWidth());
      swipe = moved.record;
      if (!swipe?.active) return;
      if (!wasActive) body().classList.add(DRAGGING);
      if (event.cancelable) event.preventDefault();
      placeDrawer(moved.offset, moved.opacity);
    },
    { passive: false },
  );
  const end = () => {
    if (!swipe) return;
    const ended = swipe;
    swipe = null;
    body().classList.remove(DRAGGING);
    if (!ended.active) {
      placeDrawer(null);
      return;
    }
    body().classList.toggle(OPEN, settleSwipe(ended));
    // From where the finger left it, the drawer finishes its way with its normal transition.
    win.requestAnimationFrame(() => placeDrawer(null));
  };
  win.addEventListener("touchend", end, { passive: true });
  win.addEventListener("touchcancel", end, { passive: true });
}

/** Wired once before the sign-in gate: backdrop, the sidebar controls that close it, the swipe. */
export function setupDrawer(win = globalThis.window) {
  byId("sidebar-backdrop")?.addEventListener("click", closeMobileSidebar);
  // Capture: the drawer closes first, then the control opens what it leads to.
  byId("sidebar")?.addEventListener(
    "click",
    (event) => {
      if (event.target instanceof Element && event.target.closest(LEADS_ELSEWHERE))
        closeMobileSidebar();
    },
    true,
  );
  wireSwipe(win);
}
