// The pictures of the main window's image buttons: the drawing tools, the
// zoom modes and the track selection. The buttons have no captions of their
// own (or, in Turkish, a word beside the picture), so without a picture they
// would show as blank squares. Drawn rather than shipped, in the tool bar's
// icon size. Main thread only.
#pragma once

namespace sovrana {

class TFNav;

// Gives each image button of `tDraw` its picture; a button that has a
// caption in the language column keeps showing it beside the picture.
void SetToolPictures(TFNav &nav);

} // namespace sovrana
