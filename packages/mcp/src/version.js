// Generated from VERSION by tools/version/version.mjs; change VERSION, then run `make version`.
export const VERSION = '0.14.0';
