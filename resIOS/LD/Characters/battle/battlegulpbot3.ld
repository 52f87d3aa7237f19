{
    "GD": "battlegulpbot3"
}
