// One name defined twice.
enum : unsigned {
    ID_FIRST = 1,
    ID_FIRST = 2,
};
