// The identity the realtime store sees, live: null until one is known.

import { useEffect, useState } from 'react';
import { hostedIdentity, type Identity } from '../realtime/hosted-identity';

export function useStoreIdentity(): Identity | null {
  const [identity, setIdentity] = useState<Identity | null>(hostedIdentity.current);
  useEffect(() => hostedIdentity.onIdentityChanged(setIdentity), []);
  return identity;
}
