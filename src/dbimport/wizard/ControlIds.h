// Control ids (the widgets' object names), dialog templates and string numbers of the import
// wizard and its table preview.
#pragma once

// Gives the numbers by which the wizard's widgets and texts are found. A control id becomes the
// widget's object name in decimal digits, so ID_WIZBACK, 0x3023, names its button "12323", and
// changing an id changes that name. The string numbers are passed to ResString when pages and
// buttons are built or shown. The PSWIZB values are single bits that a page joins with | to tell
// the sheet which buttons it offers.
enum DbImportControl : int {
    IDC_TITLE_END = 1200, IDC_TEXT_1 = 1201, IDC_TEXT_1_INTRO = 1202, IDC_TEXT_1_2 = 1203,
    IDC_TEXT_2_3 = 1204, IDC_TEXT_END = 1205, IDC_OPEN_ODBC = 1207, IDC_TITLE_1 = 1208,
    IDC_DATASOURCE_NAME = 1209, IDC_DATASOURCE_LABEL = 1210, IDC_TABLES = 1211, IDC_COLUMNS = 1212,
    IDC_PREVIEW = 1213, IDC_TABLE_STATUS = 1214, IDC_PREVIEW_LIST = 1215, IDC_PAIRS = 1216,
    IDC_TARGETS = 1217, IDC_SOURCE_COLUMNS = 1218, IDC_DELETE_PAIR = 1219, IDC_ADD_PAIR = 1220,
    IDC_OPEN_FILE = 1221, IDC_PREVIEW_PROGRESS = 1222, IDC_PREVIEW_TEXT = 1223,
    // The sheet's own buttons.
    ID_WIZBACK = 0x3023, ID_WIZNEXT = 0x3024, ID_WIZFINISH = 0x3025, IDC_CANCEL = 2,
};

// Names ending in Alt belong to the second text set: PageText picks them when the sheet's
// m_nTextSet is 0, and the plain ones otherwise. An Alt number has no fixed distance from its
// partner, so both are passed by name.
enum DbImportString : unsigned {
    kStrNoEnvironment = 61576, kStrCaption = 61577, kStrNoDriver = 61578, kStrPreviewFailed = 61579,
    kStrTablesHeader = 61581, kStrColumnHeader = 61582, kStrTypeHeader = 61583, kStrTableStatus = 61584,
    kStrNoTableStatus = 61585, kStrFieldHeader = 61586, kStrBinaryCell = 61587, kStrColumnsOfHeader = 61589,
    kStrPairTypeHeader = 61590, kStrTypeMismatch = 61591, kStrTitle1 = 61592, kStrOpenFile = 61593,
    kStrOpenOdbc = 61594, kStrText1 = 61595, kStrText1Intro = 61596, kStrSheetTitle1 = 61597,
    kStrText12 = 61598, kStrSheetTitle2 = 61599, kStrPreview = 61600, kStrPreviewTitle = 61601,
    kStrText23 = 61602, kStrSheetTitle3 = 61603, kStrAdd = 61604, kStrDelete = 61605, kStrTitleEnd = 61606,
    kStrTextEnd = 61607, kStrSheetTitleEnd = 61608, kStrText1Alt = 61609, kStrSheetTitle1Alt = 61610,
    kStrText12Alt = 61611, kStrSheetTitle2Alt = 61612, kStrSheetTitle3Alt = 61613, kStrTextEndAlt = 61614,
    kStrPreviewLoading = 61615, kStrDataSourceLabel = 61616, kStrRowsRead = 61620,
    kStrBack = 61760, kStrNext = 61761, kStrFinish = 61762, kStrCancel = 61763,
    kStrChooseDataSource = 61764, kStrPasswordLabel = 61765, kStrFileMissing = 61766, kStrOk = 61767,
};

// Wizard buttons as SetWizardButtons takes them.
enum : unsigned { PSWIZB_BACK = 0x1, PSWIZB_NEXT = 0x2, PSWIZB_FINISH = 0x4, PSWIZB_DISABLEDFINISH = 0x8 };
