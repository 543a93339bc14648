// Holds hostile connections against HOST:PORT until killed: IDLE connections that never send a
// byte and SLOW ones that send one header byte a second (reopened when the server cuts them).
// Each kind comes from loopback addresses of its own (127.0.1.x, 127.0.2.x), spread so that no
// address passes the server's per-address cap: this measures what held connections cost, not
// the cap.   node hold.mjs HOST:PORT IDLE SLOW
import net from "node:net";

const [target, idleCount, slowCount] = process.argv.slice(2);
const [host, port] = [
  target.slice(0, target.lastIndexOf(":")),
  Number(target.slice(target.lastIndexOf(":") + 1)),
];
const perAddress = 100;

function idle(i) {
  const socket = net.connect({
    host,
    port,
    localAddress: `127.0.1.${1 + Math.floor(i / perAddress)}`,
  });
  socket.on("error", () => {});
  socket.on("close", () => setTimeout(() => idle(i), 100));
}

function slow(i) {
  const socket = net.connect({
    host,
    port,
    localAddress: `127.0.2.${1 + Math.floor(i / perAddress)}`,
  });
  let timer;
  socket.on("connect", () => {
    socket.write("GET / HTTP/1.1\r\n");
    timer = setInterval(() => socket.write("X"), 1000);
  });
  socket.on("error", () => {});
  socket.on("close", () => {
    clearInterval(timer);
    setTimeout(() => slow(i), 100);
  });
}

for (let i = 0; i < Number(idleCount); i++) idle(i);
for (let i = 0; i < Number(slowCount); i++) slow(i);
console.log(`holding ${idleCount} idle and ${slowCount} slow connections to ${target}`);
