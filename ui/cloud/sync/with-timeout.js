// Bounds a backend call: its result, or null when it fails or takes longer than `ms`. Never rejects.
export function withTimeout(operation, ms) {
  return new Promise((resolve) => {
    const timer = setTimeout(() => resolve(null), ms);
    Promise.resolve()
      .then(() => (typeof operation === "function" ? operation() : operation))
      .then(
        (result) => resolve(result),
        () => resolve(null),
      )
      .finally(() => clearTimeout(timer));
  });
}
