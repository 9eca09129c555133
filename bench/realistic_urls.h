#ifndef URISPLIT_REALISTIC_URLS_H
#define URISPLIT_REALISTIC_URLS_H

#include <stddef.h>
#include <string.h>

// URLs as they occur in logs, configuration and crawls, each beginning with the marker.
const char *const REALISTIC_URLS[] = {
    "http://example.com",
    "http://example.com/",
    "http://localhost:8080/",
    "http://www.example.org/index.html",
    "http://127.0.0.1:5000/api/v1/users?id=42",
    "http://en.wikipedia.org/wiki/Uniform_Resource_Identifier#Syntax",
    "http://cdn.example.net:8443/static/js/app.3f9a1c.min.js?v=20261208",
    "http://user:secret@intranet.example.com:8000/reports/2026/q4.pdf",
    "http://search.example.com/search?q=split+url+c%2B%2B&lang=en&page=2&safe=off",
    "http://[2001:db8::1]:8080/status",
    "http://proxy.example.com:3128/http://inner.example.com/path",
    "http://shop.example.co.uk/catalog/category/electronics/computers/laptops/"
    "product-1234567890?utm_source=newsletter&utm_medium=email&utm_campaign=winter_sale_2026"
    "&ref=homepage_banner#reviews",
};
constexpr size_t URL_COUNT = sizeof REALISTIC_URLS / sizeof *REALISTIC_URLS;

// The copy floor, what any split of a URL that begins with the marker must do at the least:
// one strlen, the marker deleted in place with memmove, and the remainder copied out as three
// terminated fields.
inline int copy_floor(char *uri, char *host, char *path, char *port) {
    size_t remainder_length = strlen(uri) - 7;
    memmove(uri, uri + 7, remainder_length + 1);
    size_t third = remainder_length / 3;
    memcpy(host, uri, third);
    host[third] = '\0';
    memcpy(path, uri + third, third);
    path[third] = '\0';
    memcpy(port, uri + 2 * third, remainder_length - 2 * third + 1);
    return 1;
}

#endif
