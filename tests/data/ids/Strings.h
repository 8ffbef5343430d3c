// Distinct texts.
enum : unsigned {
    IDS_FIRST = 1,
    IDP_SECOND = 0x2,
};
