// When pending values are pushed without anyone asking: shortly after start, every 20 s while
// online, shortly after the connection returns.
export const FIRST_FLUSH_MS = 1500;
export const PERIODIC_FLUSH_MS = 20000;
export const ONLINE_FLUSH_MS = 500;

const quietly = (flush) => () => Promise.resolve(flush()).catch(() => undefined);

/** `onOnline(handler)` subscribes to the device coming online. */
export function installFlushTriggers({ flush, isOnline, onOnline, timers = globalThis }) {
  const run = quietly(flush);
  timers.setInterval(() => {
    if (isOnline()) run();
  }, PERIODIC_FLUSH_MS);
  onOnline(() => {
    console.log("[sync] internet geri geldi, senkronize ediliyor");
    timers.setTimeout(run, ONLINE_FLUSH_MS);
  });
}

export function scheduleFirstFlush({ flush, isOnline, timers = globalThis }) {
  if (isOnline()) timers.setTimeout(quietly(flush), FIRST_FLUSH_MS);
  else console.log("[sync] offline baslatildi, internet geldiginde senkronize edilecek");
}
