// The numbers of the texts in the language resource file (resources/strings/*.txt): IDS_ for a
// text, IDP_ for a message box's prompt. One name and one number each; the build refuses a name
// or a number defined twice here, or a number twice across the string tables
// (cmake/CheckIds.cmake), so add an id here, one to a line.
#pragma once

enum : unsigned {
    // The document file.
    IDS_DOCFILE_TEMPLATE_STRINGS = 129,
    IDS_DOCFILE_NOT_A_DOCUMENT = 61522,
    IDS_DOCFILE_BAD_VERSION = 61523,
    IDS_DOCFILE_TEMPLATE_FILTER = 61535,
    IDS_DOCFILE_MERGE_PAGE_COUNT = 61551,
    IDS_DOCFILE_TABLE_IN_TEMPLATE = 61623,
    IDS_DOCFILE_TEMPLATE_NOT_MARKED = 61636,
    IDS_DOCFILE_PROPERTIES_TITLE = 61643,
    IDS_DOCFILE_BAD_EXTENSION = 61653,

    // The document: file extensions, page images and page caches.
    IDS_DOCUMENT_EXT = 1096,
    IDS_TEMPLATE_EXT = 1097,
    IDS_IMAGE_OPERATION_FAILED = 61462,
    IDS_SAVE_IMAGE_TITLE = 61489,
    IDS_FILTER_ONE_PAGE = 61494,
    IDS_FILTER_PAGES = 61518,
    IDS_IMAGE_TYPE_NOT_SUPPORTED = 61519,
    IDS_REVERT_IMAGE_QUESTION = 61529,
    IDS_FILTER_ONE_PAGE_MORE = 61533,
    IDS_FILTER_PAGES_MORE = 61539,
    IDS_EMPTY_PNG_BUFFER = 61652,

    // The PDF-writing component.
    IDS_PDF_COMPONENT_MISSING = 61637,

    // The framework.
    IDS_FRAMEWORK_UNTITLED = 61443,
    IDP_FRAMEWORK_CANNOT_CREATE_FILE = 61696,
    IDP_FRAMEWORK_FAILED_TO_OPEN = 61697,
    IDP_FRAMEWORK_FAILED_TO_SAVE = 61698,
    IDP_FRAMEWORK_ASK_TO_SAVE = 61699,
    IDP_FRAMEWORK_INVALID_FORMAT = 61700,
};
