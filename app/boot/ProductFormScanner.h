#pragma once

// The serial page's "Scan to Add" reads a code with the home shell's scanner; the two
// meet here, above both.
void installProductFormScanner();
