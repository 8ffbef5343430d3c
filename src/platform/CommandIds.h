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
    ID_TOOLBAR_SPELLING = 32964,
    ID_SPELLING_SELECT_LANGUAGE = 32966,

    // The document's properties.
    ID_DOC_PROPERTIES = 33039,

    // The framework's own, which the document handles itself.
    ID_FILE_CLOSE = 57602,
    ID_FILE_SAVE = 57603,
    ID_FILE_SAVE_AS = 57604,

    // The application shell's framework and program commands.
    ID_FILE_NEW = 57600,
    ID_FILE_OPEN = 57601,
    ID_FILE_PRINT_SETUP = 57606,
    ID_APP_ABOUT = 57664,
    ID_APP_EXIT = 57665,
    ID_FILE_MRU_FILE1 = 57616,
    ID_FILE_MRU_LAST = 57631,
    ID_WINDOW_ARRANGE = 57649,
    ID_WINDOW_CASCADE = 57650,
    ID_WINDOW_TILE_HORZ = 57651,
    ID_VIEW_STATUS_BAR = 59393,
    ID_FILE_NEW_MULTIPAGE = 32976,
    ID_OPTIONS = 32850,
    ID_VIEW_MAIN_BAR = 32937,
    ID_VIEW_TEXT_STYLE_BAR = 32938,
    ID_VIEW_DRAWING_TOOLS_BAR = 32939,
    ID_VIEW_GROUP_BAR = 32940,
    ID_VIEW_SHELF_BAR = 32942,
    ID_VIEW_DOCUMENTS_BAR = 32943,
    ID_VIEW_TEMPLATES_BAR = 32944,
    ID_VIEW_MULTIPAGE_BAR = 32979,
    ID_VIEW_DB_BAR = 33029,
    ID_SNAP_TO_GRID = 32934,

    // Editing on the page.
    ID_EDIT_COPY = 57634,
    ID_EDIT_CUT = 57635,
    ID_EDIT_PASTE = 57637,
    ID_EDIT_UNDO = 57643,
    ID_EDIT_REDO = 57644,
    ID_EDIT_DELETE = 32848,
    ID_EDIT_ADD_TO_COLLECTION = 32911,
    ID_EDIT_ALIGN_TO_GRID = 32935,
    ID_EDIT_ROTATE_IMAGE = 32975,
    ID_IMAGE_TEXT = 32873,

    // The main frame's pages, help and examples.
    ID_MULTIPAGE_ADD = 32978,
    ID_MULTIPAGE_NEXT = 32980,
    ID_MULTIPAGE_PREVIOUS = 32985,
    ID_MULTIPAGE_PAGE_TO_DOC = 32989,
    ID_MULTIPAGE_DELETE = 32993,
    ID_MULTIPAGE_MOVE_LEFT = 32994,
    ID_MULTIPAGE_MOVE_RIGHT = 32995,
    ID_HELP_FIRST_STEP = 32827,
    ID_HELP_CONTENTS = 32828,
    ID_HELP_DEVELOPMENTS = 32829,
    ID_HELP_SUPPORT = 32830,
    ID_HELP_FAQ = 32868,
    ID_HELP_HOWTO = 32874,
    ID_EXAMPLES_1 = 33040,
    ID_EXAMPLES_5 = 33044,
    ID_TOOLS_NOTHING = 33046,

    // Scanning.
    ID_FILE_ACQUIRE = 32833,
    ID_FILE_SELECT_SOURCE = 32834,
};
