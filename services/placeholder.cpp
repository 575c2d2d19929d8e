// The outside services are in-process stand-ins; this file keeps the library non-empty.
