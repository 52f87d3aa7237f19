{
    "GD": "learngulpbot4"
}
