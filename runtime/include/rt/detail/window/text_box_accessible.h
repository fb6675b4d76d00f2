#pragma once

namespace rt {

// A screen reader reads every text box of the programs (their own and those of the input boxes)
// once and whole: through an interface of the runtime's, the same as Qt's but for the text's
// attributes (Qt gives an empty run of them at every offset, and Orca, which builds the text it
// reads from those runs, then read it one character short), and without the selection that the
// focus brings told apart from the focus. Installed once, by the first window or input box made,
// once the application is there.
void installTextBoxAccessibility();

}  // namespace rt
