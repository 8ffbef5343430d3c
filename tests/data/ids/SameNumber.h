// One number under two names, once written in hex.
enum : unsigned {
    IDS_ONE = 61440,
    IDS_OTHER = 0xF000,
};
