{
    "GD": "battlegulpbot4"
}
