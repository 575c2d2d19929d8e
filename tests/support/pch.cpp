// The shared precompiled header is built with this source; it holds no code of its own.
