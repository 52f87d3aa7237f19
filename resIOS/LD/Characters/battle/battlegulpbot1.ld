{
    "GD": "battlegulpbot1"
}
