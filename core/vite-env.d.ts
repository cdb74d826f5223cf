// Build-time settings the interface reads from import.meta.env.
/// <reference types="vite/client" />

interface ImportMetaEnv {
  /** Base address of the REST service, ending in "/api/v1". */
  readonly VITE_API_BASE_URL?: string;
}

interface ImportMeta {
  readonly env: ImportMetaEnv;
}
