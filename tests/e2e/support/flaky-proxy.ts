// A TCP proxy in front of the service for outage journeys. "forward" passes
// bytes both ways; "refuse" resets every connection (as a stopped service
// does); "cut-after-checkout" forwards a checkout request to the service and
// drops the connection when the service starts answering, so the sale is
// stored but its answer never arrives.

import net from 'node:net';

export type ProxyMode = 'forward' | 'refuse' | 'cut-after-checkout';

export interface FlakyProxy {
  url: string;
  mode: ProxyMode;
  /** Checkout requests cut after the service answered them. */
  cut: number;
  close: () => Promise<void>;
}

export async function startFlakyProxy(target: string): Promise<FlakyProxy> {
  const upstream = new URL(target);
  const sockets = new Set<net.Socket>();
  const proxy: FlakyProxy = { url: '', mode: 'forward', cut: 0, close: async () => undefined };
  const server = net.createServer((client) => {
    sockets.add(client);
    client.on('close', () => sockets.delete(client));
    if (proxy.mode === 'refuse') {
      client.resetAndDestroy();
      return;
    }
    const service = net.connect(Number(upstream.port), upstream.hostname);
    sockets.add(service);
    service.on('close', () => sockets.delete(service));
    let cutting = false;
    client.on('data', (chunk) => {
      if (proxy.mode === 'refuse') {
        client.resetAndDestroy();
        service.destroy();
        return;
      }
      if (proxy.mode === 'cut-after-checkout' && chunk.toString('latin1').includes('POST /api/v1/admin/pos/checkout')) cutting = true;
      service.write(chunk);
    });
    service.on('data', (chunk) => {
      if (cutting) {
        proxy.cut += 1;
        cutting = false;
        client.resetAndDestroy();
        service.destroy();
        return;
      }
      client.write(chunk);
    });
    const end = () => {
      client.destroy();
      service.destroy();
    };
    client.on('error', end);
    service.on('error', end);
    client.on('end', end);
    service.on('end', end);
  });
  await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve));
  const address = server.address() as net.AddressInfo;
  proxy.url = `http://127.0.0.1:${address.port}`;
  proxy.close = () =>
    new Promise((resolve) => {
      for (const s of sockets) s.destroy();
      server.close(() => resolve());
    });
  return proxy;
}
