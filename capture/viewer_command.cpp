// The clipboard viewer's place beside the main window, and the View Clipboard command.
#include "app/mainform.h"
#include "capture/capture_math.h"
#include "capture/clipform.h"
#include "host/form_geometry.h"
#include "host/platform.h"

// The viewer is made by the first call, so merely asking for it creates it; later calls return the
// same one for as long as the pointer holds it.
Clipform& Mainform::clipform() {
    if (clipform_.isNull()) {
        clipform_ = new Clipform(platform_);
    }
    return *clipform_;
}

void Mainform::placeViewer() {
    Clipform& viewer = clipform();
    // The place is worked out from the main window's left edge and width, so that window must be
    // positioned first, as returnAfterCapture does.
    const capture::ViewerPlace place =
        capture::viewerPlacement(platform_.screen().widthTwips(), form_->left(), form_->width());
    viewer.form().setWidth(place.width);
    viewer.form().setHeight(place.height);
    viewer.form().setTop(place.top);
    viewer.form().setLeft(place.left);
    viewer.show();
    viewer.raise();
}

void Mainform::mnuClipboard_Click() {
    placeViewer();
    // placeViewer only shows and raises the viewer; the keyboard focus is moved here.
    clipform().activateWindow();
    setStatusText(QString());
}
