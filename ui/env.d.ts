/// <reference types="vite/client" />

interface ImportMetaEnv {
  /** Server address built into the program; used until the user chooses another. */
  readonly VITE_DEFAULT_API_URL?: string;
}

interface ImportMeta {
  readonly env: ImportMetaEnv;
}
