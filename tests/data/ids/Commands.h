// Distinct ids; a number of a command may also be the number of a text.
enum : unsigned {
    ID_FIRST = 1,
    ID_SECOND = 2,
};
