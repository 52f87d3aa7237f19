{
    "GD": "GulpDot"
}
