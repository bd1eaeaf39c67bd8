// @ts-check
// Only names of this machine's loopback interface may reach the service. A browser that a
// hostile page has tricked into resolving its own name to 127.0.0.1 (DNS rebinding) still
// sends that name in the Host header, and is refused here.
export function hostAllowed(host, port) {
  if (typeof host !== 'string') return false;
  const h = host.toLowerCase();
  return h === `127.0.0.1:${port}` || h === `localhost:${port}`;
}
