// The door's league screen on a web page: black, the PC's light magenta for names and
// numbers, its light blue for the words around them and for the rules, a frame around
// each list. Text wraps anywhere but in the numbers and dates, so that a list is as
// narrow as its numbers; on a phone the lists stand one above the other, in a smaller
// font. Nothing is hidden or clipped: a list that could not narrow enough would run past
// the window (and the tests would see it), never be cut.
#include "league/web/page_style.h"

namespace league {

const std::string_view kPageStyle = R"css(:root { color-scheme: dark; }
html { background: #000; color: #f5f; }
body {
  margin: 0;
  padding: 16px 8px;
  font: 16px/1.4 "DejaVu Sans Mono", "Liberation Mono", "Cascadia Mono", Consolas, Menlo,
    "Courier New", monospace;
  overflow-wrap: anywhere;
}
main {
  display: flex;
  flex-wrap: wrap;
  justify-content: safe center;
  align-items: flex-start;
  gap: 24px;
}
section {
  border: 3px double #55f;
  padding: 8px 12px;
  width: fit-content;
}
h1, h2 { font-size: inherit; font-weight: normal; margin: 0; text-align: center; }
p { margin: 0; }
.month, .winner { text-align: center; }
.month, .winner, h2 { border-bottom: 1px solid #55f; padding-bottom: 6px; margin-bottom: 6px; }
.label, .made, .none { color: #55f; }
.made, .none { text-align: center; margin-top: 6px; }
table { border-collapse: collapse; margin: 0 auto; }
th {
  font-weight: normal;
  text-align: left;
  border-bottom: 1px solid #55f;
  padding: 2px 0.5ch 6px;
}
td { padding: 1px 0.5ch; vertical-align: top; }
.name, .board { white-space: pre-wrap; }
.rank, .score { text-align: right; white-space: nowrap; }
.date { white-space: nowrap; }
@media (max-width: 40em) {
  body { font-size: 12px; padding: 8px 4px; }
  main { gap: 12px; }
  section { padding: 6px 4px; }
  th, td { padding-left: 0.3ch; padding-right: 0.3ch; }
}
)css";

}  // namespace league
