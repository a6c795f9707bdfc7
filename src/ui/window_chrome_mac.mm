#include "ui/window_chrome.h"

#include <QWidget>

#import <AppKit/AppKit.h>

namespace lockstep {

void applyWindowChrome(QWidget* window)
{
    NSView* view = reinterpret_cast<NSView*>(window->winId());
    NSWindow* nsWindow = view.window;
    if (!nsWindow)
        return;
    nsWindow.styleMask |= NSWindowStyleMaskFullSizeContentView;
    nsWindow.titlebarAppearsTransparent = YES;
    nsWindow.titleVisibility = NSWindowTitleHidden;
    NSToolbar* toolbar = [[NSToolbar alloc] initWithIdentifier:@"LockstepToolbar"];
    toolbar.showsBaselineSeparator = NO;
    nsWindow.toolbar = toolbar;
    nsWindow.toolbarStyle = NSWindowToolbarStyleUnified;
    nsWindow.opaque = NO;
    nsWindow.backgroundColor = [NSColor colorWithWhite:1.0 alpha:0.0];
    nsWindow.collectionBehavior |= NSWindowCollectionBehaviorFullScreenPrimary;

    // Qt owns the window's delegate, so the full-screen presentation is set
    // when the window has entered full screen, and given back when it leaves.
    NSNotificationCenter* center = [NSNotificationCenter defaultCenter];
    [center addObserverForName:NSWindowDidEnterFullScreenNotification
                        object:nsWindow
                         queue:nil
                    usingBlock:^(NSNotification*) {
                      NSApp.presentationOptions =
                          NSApplicationPresentationFullScreen | NSApplicationPresentationAutoHideToolbar |
                          NSApplicationPresentationAutoHideMenuBar | NSApplicationPresentationAutoHideDock;
                    }];
    [center addObserverForName:NSWindowDidExitFullScreenNotification
                        object:nsWindow
                         queue:nil
                    usingBlock:^(NSNotification*) {
                      NSApp.presentationOptions = NSApplicationPresentationDefault;
                    }];
}

}  // namespace lockstep
