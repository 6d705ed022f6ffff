#pragma once
// What libplotra.so shows a host. Every part of Plotra is compiled with
// hidden visibility; only declarations marked PLOTRA_EXPORT are exported.
// A host needs the control's class-factory entry points and interfaces; the
// classes marked today are those the benchmarks reach through the library.
// The exported set is listed in plotra/tests/exported_symbols.txt, which a
// test compares, so that it grows only on purpose. (Kept in the lowest part
// of Plotra so that every part can use it.)

#define PLOTRA_EXPORT __attribute__((visibility("default")))

// A member of an exported class that only Plotra's own parts call (and
// their tests, which link the parts themselves): left out of the face.
#define PLOTRA_INTERNAL __attribute__((visibility("hidden")))
