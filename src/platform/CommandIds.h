// The program's command ids: what menu items, toolbar buttons and accelerators send, and what
// command tables and update handlers answer. One name and one number each; the build refuses
// a name or a number defined twice (cmake/CheckIds.cmake), so add an id here, one to a line.
#pragma once

enum : unsigned {
    // Files, page images and templates.
    ID_FILE_SAVE_IMAGE_AS = 32849,
    ID_FILE_SAVE_IMAGE = 32898,
    ID_FILE_REVERT_IMAGE = 32900,
    ID_FILE_SAVE_AS_TEMPLATE = 32947,
    ID_FILE_SAVE_FIELDS = 32973,

    // Records.
    ID_DB_MOVE_FIRST = 33003,
    ID_DB_MOVE_PREV = 33004,
    ID_DB_MOVE_NEXT = 33005,
    ID_DB_MOVE_LAST = 33006,
    ID_DB_DELETE_RECORD = 33013,
    ID_DB_INSERT_DUPLICATE = 33016,

    // The view's toolbar.
    ID_TOOLBAR_FIT_TO_WINDOW = 32922,
    ID_TOOLBAR_FORMVIEW = 32974,

    // The document's properties.
    ID_DOC_PROPERTIES = 33039,

    // The framework's own, which the document handles itself.
    ID_FILE_CLOSE = 57602,
    ID_FILE_SAVE = 57603,
    ID_FILE_SAVE_AS = 57604,
};
