// The hosted identity client, its sync with the app user, and the push token.
export { HostedIdentity, hostedIdentity, indexedDbVault, memoryVault, type Identity, type IdentityListener, type IdentityVault } from './hosted-identity';
export { HostedAuthSync, hostedAuthSync, fetchCustomToken } from './hosted-auth-sync';
export { getPushToken } from './push-token';
